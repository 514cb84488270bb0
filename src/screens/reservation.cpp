#include "shell/hotel.h"

void hotel::reservation() {}
