// One running instance per machine number: an flock on a lock file in the program folder.
// The kernel releases the lock when the process ends, however it ends, so a crash never
// locks the machine number out. The holder writes its process id into the file.
#pragma once

#include <string>

enum class InstanceLock { acquired, held, failed };

// Takes the lock of path and keeps it open in *fd for the life of the process. When another
// process holds it, *holder receives that process's id (0 when unknown). failed: the lock file
// can be neither made nor opened (errno says why); nobody may then be taken as not running.
InstanceLock instance_lock_acquire(const std::string& path, int* fd, long* holder);

// Releases a lock taken above (tests; the program keeps its lock until it ends).
void instance_lock_release(int fd);
