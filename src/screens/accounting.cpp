#include "shell/hotel.h"

void hotel::accounting() {}
