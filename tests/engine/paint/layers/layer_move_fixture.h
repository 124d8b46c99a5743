#pragma once

#include "tree_edit_fixture.h"

#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <QString>
#include <QStringList>

namespace orv::test {

// The small tree of TreeEditTest with helpers that read it as text.
class MoveTest : public TreeEditTest {
protected:
    LayerManager* layers() { return view->context->layerManager; }
    LayerOrGroupItem* root() { return layers()->getRootItem(0); }

    // "l1 g1 l4": the children's ids, bottom first.
    static QString childIds(LayerOrGroupItem* parent)
    {
        QStringList out;
        for (LayerOrGroupItem* child : parent->children)
            out.append(child->getId());
        return out.join(' ');
    }

    // "a:B1 b:T1": each child's id, clipping type (N, T, M, B) and group id.
    static QString clipText(LayerOrGroupItem* parent)
    {
        static const char types[] = {'N', 'T', 'M', 'B'};
        QStringList out;
        for (LayerOrGroupItem* child : parent->children) {
            const int type = child->getClipMask();
            out.append(QStringLiteral("%1:%2%3")
                           .arg(child->getId())
                           .arg(QChar(type >= 0 && type < 4 ? types[type] : '?'))
                           .arg(child->getClipMaskGroupId()));
        }
        return out.join(' ');
    }

    // A group under parent at index, with the fixture's own defaults.
    LayerOrGroupItem* addGroup(const QString& id, LayerOrGroupItem* parent, int index)
    {
        NewGroupParams p;
        p.parent = parent;
        p.index = index;
        p.id = id;
        return layers()->createGroup(p);
    }

    size_t undoSteps() { return manager->listsOf(0) ? manager->listsOf(0)->undo.size() : 0; }
    ActionFragment* lastStep()
    {
        const KeyActionLists* lists = manager->listsOf(0);
        return lists && !lists->undo.empty() ? lists->undo.back() : nullptr;
    }
};

} // namespace orv::test
