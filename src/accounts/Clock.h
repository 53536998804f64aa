#pragma once

#include <QDateTime>

namespace vanteo {

// Where the lockout reads the time; tests put a clock of their own in its place.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }

    // The computer's clock.
    static const Clock &system()
    {
        static const Clock clock;
        return clock;
    }
};

} // namespace vanteo
