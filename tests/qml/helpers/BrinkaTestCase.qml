import QtQuick
import QtTest
import Brinka.Test

// The TestCase of the view tests: finding items by objectName and waiting
// for what a test needs before it goes on.
TestCase {
    id: testCase

    // The first shown item called `name` at or below `root` (an item or a
    // window). Hidden branches are skipped; a window's or a control's content
    // item is searched too when it is not among the children.
    function findByName(root, name) {
        if (!root || !root.visible)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        let hasContent = false
        for (let i = 0; i < kids.length; ++i) {
            hasContent = hasContent || kids[i] === root.contentItem
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        if (root.contentItem && !hasContent && root.contentItem !== root)
            return findByName(root.contentItem, name)
        return null
    }

    // Like findByName, hidden items included (a field's error line while it
    // shows no error).
    function findAnyByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findAnyByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    // Waits until `condition` returns something truthy and hands it back.
    function waitFor(condition, timeout, message) {
        let value = null
        tryVerify(() => !!(value = condition()), timeout === undefined ? 5000 : timeout, message)
        return value
    }

    // Waits until an item called `name` shows at or below `root`; returns it.
    function waitForItem(root, name, timeout) {
        return waitFor(() => findByName(root, name), timeout, name + " does not show")
    }

    // Waits until no item called `name` shows at or below `root`.
    function waitForGone(root, name, timeout) {
        tryVerify(() => findByName(root, name) === null, timeout === undefined ? 5000 : timeout,
                  name + " is still there")
    }

    // Returns once the promise reactions queued before have run (a dialog
    // answers through a promise, whose reactions run on a later turn of the
    // event loop, in the order they were queued).
    function flushPromises() {
        let flushed = false
        Promise.resolve().then(() => { flushed = true })
        tryVerify(() => flushed, 5000, "the promise reactions do not run")
    }

    // Whether `item` and everything it sits in are fully opaque and not slid
    // away: the fade and slide of a dialog's or a page part's entrance is over.
    function atRest(item) {
        for (let p = item; p; p = p.parent) {
            if (p.opacity !== 1)
                return false
            const moves = p.transform || []
            for (let i = 0; i < moves.length; ++i) {
                const t = moves[i]
                if ((t.x !== undefined && t.x !== 0) || (t.y !== undefined && t.y !== 0))
                    return false
            }
        }
        return true
    }

    // Waits for `item`'s entrance to end; returns it.
    function waitForRest(item, timeout) {
        verify(item, "nothing to wait for")
        tryVerify(() => atRest(item), timeout === undefined ? 5000 : timeout,
                  (item.objectName || "the item") + " is still coming in")
        return item
    }

    // Waits until the dialog part called `name` shows in `overlay` and its
    // dialog has come in; returns it.
    function waitForDialogItem(overlay, name, timeout) {
        return waitForRest(waitForItem(overlay, name, timeout), timeout)
    }

    // Waits until the staggered entrance of `page`'s parts has run.
    function waitForPageEntrance(page) {
        const find = item => {
            if (!item)
                return null
            if (item.isPageStagger === true)
                return item
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i])
                if (found)
                    return found
            }
            return null
        }
        const stagger = find(page)
        if (stagger)
            tryCompare(stagger, "progress", 1, 6000)
    }

    // Where `item` is drawn, in `root`'s coordinates.
    function rectIn(item, root) {
        const p = item.mapToItem(root, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }
    // Whether the drawn areas of two items meet (touching edges do not).
    function overlap(a, b) {
        const root = a.Window.window ? a.Window.window.contentItem : a.parent
        const r = rectIn(a, root)
        const s = rectIn(b, root)
        return r.x < s.x + s.width && s.x < r.x + r.width && r.y < s.y + s.height && s.y < r.y + r.height
    }

    // Saves the window as `fileName` in the screenshot folder, when one is
    // given (the suite's own runs take no screenshots).
    function saveScreenshot(window, fileName) {
        if (TestSupport.screenshotDir === "")
            return
        // A picture for people: the frame after any motion has settled, which
        // no single state tells.
        wait(400)
        TestSupport.saveWindow(window, TestSupport.screenshotDir + "/" + fileName + ".png")
    }
}
