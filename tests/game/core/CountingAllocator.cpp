#include "support/CountingAllocatorDefinitions.h"
