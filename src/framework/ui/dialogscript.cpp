/*
 * Keeps the living scripts in one static list, oldest first, and hands out the newest match
 * wrapped in a closure that shares ownership of its state.
 */
#include "framework/ui/dialogscript.h"

DialogScript::DialogScript(int idd, Script script)
    : m_state(std::make_shared<State>(State{idd, std::move(script)})) {
    Registry().append(m_state);
}

DialogScript::~DialogScript() {
    Registry().removeOne(m_state);
}

int DialogScript::Runs() const {
    return m_state->runs;
}

DialogScript::Script DialogScript::Find(int idd) {
    const QList<std::shared_ptr<State>>& list = Registry();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->idd == idd || (*it)->idd == kAnyDialog) {
            // Shared, so a dialog that runs late never reaches a dead script.
            std::shared_ptr<State> state = *it;
            return [state](Dialog& dialog) {
                // Counted before the call, so Runs already includes the current dialog while the
                // script is still working on it.
                ++state->runs;
                state->script(dialog);
            };
        }
    }
    return {};
}

QList<std::shared_ptr<DialogScript::State>>& DialogScript::Registry() {
    static QList<std::shared_ptr<State>> list;
    return list;
}
