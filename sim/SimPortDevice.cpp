#include "sim/SimPortDevice.h"
