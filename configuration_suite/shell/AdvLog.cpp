/*
 * Defines the global logger pointer, null until the application object creates it.
 */
#include "configuration_suite/shell/AdvLog.h"

TAdvLogging* AdvLog = nullptr;
