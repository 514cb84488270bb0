#include "shell/hotel.h"

void hotel::shipping() {}
