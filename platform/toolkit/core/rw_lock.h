// The multi-reader single-writer lock.
#pragma once

#include "platform/toolkit/core/object.h"

#include <shared_mutex>

// Readers share one std::shared_mutex and a writer holds it alone; a thread holding either side
// must not begin again.
class TMultiReadExclusiveWriteSynchronizer : public TObject {
public:
    void BeginRead() { FLock.lock_shared(); }
    void EndRead() { FLock.unlock_shared(); }
    void BeginWrite() { FLock.lock(); }
    void EndWrite() { FLock.unlock(); }

private:
    std::shared_mutex FLock;
};
