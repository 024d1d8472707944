#include "vector/graphics/kp_enums.h"
