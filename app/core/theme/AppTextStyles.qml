pragma Singleton
import QtQuick

// The nine text styles of the app; every one is drawn in the palette's
// strong text colour (see AppText).
QtObject {
    readonly property var display: ({ size: 36, weight: 600, lineHeight: 1.29 })
    readonly property var headline: ({ size: 28, weight: 500, lineHeight: 1.55 })
    readonly property var headlineSmall: ({ size: 24, weight: 500, lineHeight: 1.55 })
    readonly property var title: ({ size: 20, weight: 500, lineHeight: 1.55 })
    readonly property var subtitle: ({ size: 16, weight: 500, lineHeight: 1.58 })
    readonly property var body: ({ size: 14, weight: 400, lineHeight: 1.5 })
    readonly property var tiny: ({ size: 10, weight: 400, lineHeight: 1.6 })
    readonly property var labelStrong: ({ size: 12, weight: 500, lineHeight: 1.42 })
    readonly property var label: ({ size: 12, weight: 400, lineHeight: 1.5 })
}
