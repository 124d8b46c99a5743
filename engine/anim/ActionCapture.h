#pragma once

#include "ActionManager.h"

// Drops captured edits: the fragments themselves belong to the context's
// live set and are freed with it.
inline void freeCapture(DelayGroup* group)
{
    delete group;
}

// An ActionManager capture: recorded edits are collected instead of filed.
// Closed on every way out; take() hands the collected edits over.
class ActionCapture {
public:
    explicit ActionCapture(ActionManager* manager)
        : m_manager(manager)
    {
        if (m_manager) {
            m_manager->setDelayGroupOpen(true);
            m_group = m_manager->topDelayGroup();
        }
    }
    ~ActionCapture()
    {
        close();
        freeCapture(m_group);
    }
    DelayGroup* take()
    {
        close();
        DelayGroup* group = m_group;
        m_group = nullptr;
        return group;
    }

private:
    void close()
    {
        if (!m_manager || !m_open)
            return;
        m_open = false;
        // Only our own group is closed; one already gone (cleared) is not ours.
        if (!m_manager->delayGroups.empty() && m_manager->delayGroups.back() == m_group)
            m_manager->setDelayGroupOpen(false);
        else
            m_group = nullptr;
    }

    ActionManager* m_manager = nullptr;
    DelayGroup* m_group = nullptr;
    bool m_open = true;
};
