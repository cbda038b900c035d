// The fixture now lives with the rest of the stand-in world, in standin/fixture.h. This file
// only forwards to it for the test programs that still name the old path; it goes once they
// include standin/fixture.h themselves.
#pragma once

#include "standin/fixture.h"
