#pragma once

// Whether the process runs under a test host: the environment holds QUORVANTILE_TEST_HOST
// (any value). The application then opens an empty window, receives no files and starts
// none of its background services.
bool isRunningTests();
