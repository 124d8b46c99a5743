#include "WebEngineAction.h"

#include <utility>

namespace orv::webview {

WebEngineAction::WebEngineAction(QString text, QString iconName, QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_iconName(std::move(iconName))
{
}

void WebEngineAction::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void WebEngineAction::trigger()
{
    if (m_enabled)
        emit triggered();
}

} // namespace orv::webview
