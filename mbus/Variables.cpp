/*
 * Constructor and destructor of the shared state record, both defined out of line.
 */
#include "mbus/Variables.h"

TVariables::TVariables() = default;

TVariables::~TVariables() = default;
