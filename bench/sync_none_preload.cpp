// Loaded into the built program (LD_PRELOAD) by the whole-program benchmark
// to time its changes without their syncs: fsync and fdatasync come back at
// once, having written nothing through. The program itself is built and
// linked as always; never for clerks, whose books a power cut would lose.

extern "C" {
int fsync(int /*fd*/) { return 0; }
int fdatasync(int /*fd*/) { return 0; }
}
