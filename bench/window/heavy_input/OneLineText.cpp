#include "HeavyInputCases.h"

#include <cstdio>

int HeavyInput::oneLineText()
{
    std::printf("oneLineText: not measured yet\n");
    return 1;
}
