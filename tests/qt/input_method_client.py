#!/usr/bin/python3
# The accessibility half of the input-method test. "focus": unfold with "设置", open the page
# "事件", tick the reminder switch and put the keyboard focus in the reminder field, so the
# keys typed next go through the input method. "read TEXT": wait until the field holds TEXT,
# and print what it holds.
# Usage: input_method_client.py focus | read TEXT   (exit 0 when done; 1 with a reason)
import sys
import time

import pyatspi

from atspi_client import act, fail, find, program, walk


def reminder_field(app):
    """The editable line of the reminder combo box, the window's one combo box (once it holds
    text, the box is named by its text, no longer by its label "请输入或选择")."""
    combos = [n for n in walk(app) if n.getRoleName() == "combo box"]
    if len(combos) != 1:
        fail("%d combo boxes, not the one reminder field" % len(combos))
    combo = combos[0]
    for node in walk(combo):
        if node.getRoleName() == "text" and "EditableText" in pyatspi.listInterfaces(node):
            return combo, node
    fail("the reminder field has no editable line")


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def focus(app):
    act(find(app, "push button", "设置"), "Press")
    act(find(app, "page tab", "事件"), "Press")
    switch = find(app, "check box", "到预定时间是否提醒要做什么事")
    act(switch, "Toggle")
    combo, line = reminder_field(app)
    for _ in range(50):
        if combo.getState().contains(pyatspi.STATE_SHOWING):
            break
        time.sleep(0.1)
    else:
        fail("the reminder field did not appear")
    line.queryEditableText().setTextContents("")
    for _ in range(50):
        line.queryComponent().grabFocus()
        if line.getState().contains(pyatspi.STATE_FOCUSED):
            return 0
        time.sleep(0.1)
    fail("the reminder field did not take the focus")


def read(app, expected):
    _, line = reminder_field(app)
    for _ in range(100):
        got = text_of(line)
        if got == expected:
            break
        time.sleep(0.1)
    print("field: " + got)
    return 0 if got == expected else 1


def main():
    app = program()
    if sys.argv[1:2] == ["focus"]:
        return focus(app)
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        return read(app, sys.argv[2])
    fail("usage: input_method_client.py focus | read TEXT")


if __name__ == "__main__":
    sys.exit(main())
