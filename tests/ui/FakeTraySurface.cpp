/*
 * Keeps the static alive and made counts in step with construction and destruction.
 */
#include "FakeTraySurface.h"

int FakeTraySurface::alive = 0;
int FakeTraySurface::made = 0;

FakeTraySurface::FakeTraySurface()
{
    ++alive;
    ++made;
}

FakeTraySurface::~FakeTraySurface()
{
    --alive;
}
