#include <gtest/gtest.h>
#include "soundings/sounding_geometry.h"
