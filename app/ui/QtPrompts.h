/*
 * Declares the Qt Prompts, which keep a parent widget pointer they do not own; every box is opened
 * over whatever setParent last stored, which may be null.
 */
#pragma once

#include "core/Prompts.h"

class QWidget;

namespace zpt {

// Message boxes owned by a parent window.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const std::string& text) override;
    void notice(const std::string& title, const std::string& text, NoticeIcon icon) override;
    bool question(const std::string& title, const std::string& text, NoticeIcon icon) override;
    void error(const std::string& text) override;

private:
    QWidget* parent_;
};

} // namespace zpt
