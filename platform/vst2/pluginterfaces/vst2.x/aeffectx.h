#pragma once

// FST keeps the whole VST2 interface in one header.
#include "aeffect.h"
