#pragma once

#include <string>

namespace zpt {

enum class NoticeIcon { Information, Warning, Question, Error };

// Message boxes. Texts of user errors begin "ERROR:", internal ones "DEBUG:".
class Prompts {
public:
    virtual ~Prompts() = default;
    // A plain message with OK.
    virtual void message(const std::string& text) = 0;
    // A titled notice with an icon and OK.
    virtual void notice(const std::string& title, const std::string& text, NoticeIcon icon) = 0;
    // A titled yes/no question; true for Yes.
    virtual bool question(const std::string& title, const std::string& text, NoticeIcon icon) = 0;
    // The standard error display for a failure that stopped an action.
    virtual void error(const std::string& text) = 0;
};

} // namespace zpt
