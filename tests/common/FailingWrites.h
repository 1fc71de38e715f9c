#pragma once

#include "common/WriteLimit.h"

/** While it lives, every write of file content in this process fails, as on a full disk or a
    read-only folder: creating and removing files still works, writing a byte does not. Unlike a
    read-only folder this also holds for root.
*/
class FailingWrites : private WriteLimit
{
public:
    FailingWrites()
        : WriteLimit (0)
    {
    }
};
