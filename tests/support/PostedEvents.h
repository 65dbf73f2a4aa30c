#pragma once

#include <QCoreApplication>

// Delivers every event posted to this thread so far, queued calls from other threads included.
// Once a sender's last message has been handled, this proves that nothing more of it arrives,
// without waiting for a while in the hope that it would have.
inline void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
}
