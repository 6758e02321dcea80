#pragma once
// The suite's one debug logger. The application object creates it first and
// deletes it last; null outside that time, when Log(AdvLog, ...) writes nothing.
#include "mbus/AdvLogging.h"

extern TAdvLogging* AdvLog;
