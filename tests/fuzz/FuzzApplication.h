#pragma once
// The offscreen application the suite's readers run under, made once per
// process, with a program folder of its own (OVIS_PROGRAM_DIR) for the
// catalogues the readers look for there.
#include "tests/common/TempFolder.h"

const ovtest::TempFolder& StartFuzzApplication();
