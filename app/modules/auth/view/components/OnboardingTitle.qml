import QtQuick
import Brinka.Core

// The large title made of four runs; the two "italic" runs are accented,
// the last one in italics.
Text {
    id: root

    property color accent: "#E6B870"

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    color: "white"
    text: escaped(Tr.t("onboarding_title_1"))
          + "<font color=\"" + accent + "\">" + escaped(Tr.t("onboarding_title_italic_1")) + "</font>"
          + escaped(Tr.t("onboarding_title_2"))
          + "<font color=\"" + accent + "\"><i>" + escaped(Tr.t("onboarding_title_italic_2")) + "</i></font>"
}
