#pragma once

#include <QString>

#include <functional>

namespace vanteo {

// What the test seams' scripts do with a mistake in a test (an answer missing or of the wrong
// kind, a second script): run the handler the test set, or stop the test program.
class ScriptFailure
{
public:
    void setFailureHandler(std::function<void(const QString &)> handler) { m_onFailure = std::move(handler); }

protected:
    void fail(const QString &message) const
    {
        if (m_onFailure)
            m_onFailure(message);
        else
            qFatal("%s", qUtf8Printable(message));
    }

private:
    std::function<void(const QString &)> m_onFailure;
};

} // namespace vanteo
