/*
 * Gives the message interface its defaulted virtual destructor, defined out of line.
 */
#include "configuration_suite/shell/ApplicationMessages.h"

TApplicationMessages::~TApplicationMessages() = default;
