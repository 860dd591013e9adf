// Waits for locks another session holds.
//
// A statement that needs a row another session holds (on the embedded file:
// the file's write lock) waits for that session's commit or rollback, up to
// [host] lock_wait seconds of the configuration (10 unless set, read when a
// connection opens), then fails with ORA-30006; SELECT … FOR UPDATE NOWAIT
// fails at once with ORA-00054 and FOR UPDATE WAIT n waits n seconds; DDL
// does not wait (ORA-00054). On the server a deadlock fails one statement
// with ORA-00060 and the other session goes on. Readers never wait. The
// waiting call blocks its thread (the host's user-interface thread) meanwhile.
#pragma once

#ifndef ENGINE_API
#define ENGINE_API __attribute__((visibility("default")))
#endif

namespace engine {

// Called on the waiting thread with true once a wait has lasted a moment
// (about 100 ms) and with false when it ends (the desktop view shows a busy
// cursor meanwhile). One per process; nullptr for none.
ENGINE_API void SetLockWaitObserver(void (*observer)(bool waiting));

}  // namespace engine
