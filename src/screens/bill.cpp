#include "shell/hotel.h"

void hotel::bill() {}
