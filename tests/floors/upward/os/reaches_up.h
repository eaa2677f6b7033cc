#include "text/text_types.h"
