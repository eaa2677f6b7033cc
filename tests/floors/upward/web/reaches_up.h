#include "core/front_end.h"
