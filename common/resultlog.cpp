#include "resultlog.h"
