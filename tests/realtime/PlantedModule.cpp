// A stand-in plug-in module for proving the real-time guard: it allocates and locks when
// asked, so a test can check that the guard sees calls made from inside a loaded module
// and only those.
#include <pthread.h>

namespace
{
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
int* volatile kept = nullptr;
}

extern "C" __attribute__ ((visibility ("default"))) void plantedAllocation()
{
    kept = new int (7);
    delete kept;
    kept = nullptr;
}

extern "C" __attribute__ ((visibility ("default"))) void plantedLock()
{
    pthread_mutex_lock (&mutex);
    pthread_mutex_unlock (&mutex);
}

extern "C" __attribute__ ((visibility ("default"))) pthread_mutex_t* plantedMutex()
{
    return &mutex;
}
