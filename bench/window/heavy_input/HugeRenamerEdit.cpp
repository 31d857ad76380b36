#include "HeavyInputCases.h"

#include <cstdio>

int HeavyInput::hugeRenamerEdit()
{
    std::printf("hugeRenamerEdit: not measured yet\n");
    return 1;
}
