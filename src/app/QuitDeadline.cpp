#include "QuitDeadline.h"

#include <mutex>
#include <thread>

#include <unistd.h>

namespace QuitDeadline {

void arm(std::chrono::milliseconds delay, int status)
{
    static std::once_flag armed;
    std::call_once(armed, [delay, status] {
        std::thread([delay, status] {
            std::this_thread::sleep_for(delay);
            // Nothing is left to save: skip the destructors that did not come back.
            ::_exit(status);
        }).detach();
    });
}

} // namespace QuitDeadline
