#include "Dictating.h"
