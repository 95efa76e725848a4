pragma Singleton
import QtQuick

// The one palette, type scale and spacing of the hub. Pages use these names, never raw values.
QtObject {
    // Palette
    readonly property color night: "#161339"
    readonly property color backgroundTop: "#2B2470"
    readonly property color backgroundBottom: "#171445"
    readonly property color surface: "#332C85"
    readonly property color surfaceRaised: "#40379E"
    readonly property color surfaceLight: "#F5F3FF"
    readonly property color stroke: "#5B51C9"
    readonly property color primary: "#FFB020"
    readonly property color primaryDark: "#D98A00"
    readonly property color accent: "#2ED3E6"
    readonly property color success: "#34C77B"
    readonly property color danger: "#F0506E"
    readonly property color coin: "#FFC83D"
    readonly property color cup: "#C9773A"
    readonly property color star: "#FFD54A"
    readonly property color text: "#FFFFFF"
    readonly property color textMuted: "#C8C3F2"
    readonly property color textDark: "#221D52"
    readonly property color scrim: "#B3100D2B"
    readonly property var seatColors: ["#2ED3E6", "#FF6F91", "#FFB020", "#34C77B"]

    // Type scale (pixels at 360 × 640)
    readonly property int fontCaption: 12
    readonly property int fontBody: 14
    readonly property int fontLabel: 16
    readonly property int fontTitle: 20
    readonly property int fontHeadline: 26
    readonly property int fontDisplay: 34
    readonly property string fontFamily: "Noto Sans"

    // Spacing, corners and motion
    readonly property int gap: 4
    readonly property int gapS: 8
    readonly property int gapM: 12
    readonly property int gapL: 16
    readonly property int gapXL: 24
    readonly property int radiusS: 8
    readonly property int radius: 14
    readonly property int radiusL: 22
    readonly property int buttonHeight: 48
    readonly property int barHeight: 64
    readonly property int headerHeight: 56
    readonly property int quick: 120
    readonly property int normal: 220
}
