/*
 * Detects a test host by the variable's presence; even an empty value counts.
 */
#include "TestHost.h"

#include <QtGlobal>

bool isRunningTests()
{
    return qEnvironmentVariableIsSet("QUORVANTILE_TEST_HOST");
}
