.pragma library

// The engine and the services make their messages, progress texts and
// built-in names in Chinese, and keep them so in their records, logs and
// what other programs read. The screens show them in the person's language
// through this: a whole text is looked up as it stands; a text made from a
// pattern (a number, a name or another message filled in) is matched
// against the patterns below, the pattern is translated and its parts are
// shown in turn. Anything else (the person's own names) stays as it is.

const context = "OrvTexts"

// The patterns the engine and the services fill, most literal text first.
const patterns = [
    QT_TRANSLATE_NOOP("OrvTexts", "以下图层的文件已丢失，打开后为空白：%1。\n可以从绘画过程修复草稿：修复只重画丢失或损坏的图层。是否现在修复？"),
    QT_TRANSLATE_NOOP("OrvTexts", "自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!"),
    QT_TRANSLATE_NOOP("OrvTexts", "您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。\n请升级显卡驱动后再次尝试！"),
    QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！"),
    QT_TRANSLATE_NOOP("OrvTexts", "无法创建目录: %1（可能原因：权限不足 / 路径无效 / 磁盘只读）"),
    QT_TRANSLATE_NOOP("OrvTexts", "您当前磁盘(%1)空间不足，还需要约%2 MB可用空间，请清理磁盘后再试！"),
    QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!"),
    QT_TRANSLATE_NOOP("OrvTexts", "调整尺寸后的草稿保存失败，errorCode=%1，请重试保存。"),
    QT_TRANSLATE_NOOP("OrvTexts", "您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！"),
    QT_TRANSLATE_NOOP("OrvTexts", "%1个草稿已导入草稿箱。%2个草稿导入失败，错误信息：%3"),
    QT_TRANSLATE_NOOP("OrvTexts", "PSD图层“%1”的%2通道无法读取，已按空白导入"),
    QT_TRANSLATE_NOOP("OrvTexts", "已修复为新草稿“%1”，损坏的草稿保持原样。"),
    QT_TRANSLATE_NOOP("OrvTexts", "图层数据保存失败，errorCode=%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "以下图层的文件已丢失，打开后为空白：%1。"),
    QT_TRANSLATE_NOOP("OrvTexts", "草稿文件大小超过限制，最大支持 %1MB"),
    QT_TRANSLATE_NOOP("OrvTexts", "文件复制失败: %1 -> %2, 错误: %3"),
    QT_TRANSLATE_NOOP("OrvTexts", "已另存为新草稿“%1”，原草稿保持不变。"),
    QT_TRANSLATE_NOOP("OrvTexts", "PSD的图层组嵌套超过%1层，无法导入"),
    QT_TRANSLATE_NOOP("OrvTexts", "文件大小超过限制，最大支持 %1MB"),
    QT_TRANSLATE_NOOP("OrvTexts", "图片大小超过限制，最大支持 %1MB"),
    QT_TRANSLATE_NOOP("OrvTexts", "视频大小超过限制，最大支持 %1MB"),
    QT_TRANSLATE_NOOP("OrvTexts", "草稿的图层组嵌套超过%1层，无法打开"),
    QT_TRANSLATE_NOOP("OrvTexts", "下一画笔位置无效：%1，当前位置：%2"),
    QT_TRANSLATE_NOOP("OrvTexts", "成功导入%1个画笔，失败%2个画笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "读取画笔数据失败，流状态：%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "ABR文件损坏或不支持：%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "文件夹「%1」改名为「%2」"),
    QT_TRANSLATE_NOOP("OrvTexts", "画笔起始位置无效：%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "无法定位画笔数据：%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "画笔数量超过上限：%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "图层数据读取错误，%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "读取目标文件失败！%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "创建目标文件失败！%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "源目录不存在: %1"),
    QT_TRANSLATE_NOOP("OrvTexts", "删除云端文件夹%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "Download larger than the limit of %1 bytes"),
    QT_TRANSLATE_NOOP("OrvTexts", "成功导入%1个画笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "删除云端草稿%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "文件不存在 %1"),
    QT_TRANSLATE_NOOP("OrvTexts", "新建文件夹%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "移动 %1 项"),
    QT_TRANSLATE_NOOP("OrvTexts", "保存失败\n%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "正在导出%1"),
    QT_TRANSLATE_NOOP("OrvTexts", "%1失败！"),
    QT_TRANSLATE_NOOP("OrvTexts", "%1(%2%)")
].map(function (source) {
    const markers = []
    const body = source.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/%(\d)/g, function (all, n) {
        markers.push(n)
        return "([\\s\\S]*?)"
    })
    return { source: source, markers: markers, match: new RegExp("^" + body + "$") }
})

// The names of the built-in brush packages and brushes, which come with the
// program's brush resources and are stored as they stand.
const builtInNames = [
    QT_TRANSLATE_NOOP("OrvTexts", "常用"),
    QT_TRANSLATE_NOOP("OrvTexts", "铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "纹理"),
    QT_TRANSLATE_NOOP("OrvTexts", "散布"),
    QT_TRANSLATE_NOOP("OrvTexts", "涂抹与模糊"),
    QT_TRANSLATE_NOOP("OrvTexts", "橡皮擦"),
    QT_TRANSLATE_NOOP("OrvTexts", "像素与特效"),
    QT_TRANSLATE_NOOP("OrvTexts", "柳叶笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "柳叶纹理"),
    QT_TRANSLATE_NOOP("OrvTexts", "柳叶笔触"),
    QT_TRANSLATE_NOOP("OrvTexts", "墨水"),
    QT_TRANSLATE_NOOP("OrvTexts", "马克笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "喷枪"),
    QT_TRANSLATE_NOOP("OrvTexts", "水彩"),
    QT_TRANSLATE_NOOP("OrvTexts", "水粉"),
    QT_TRANSLATE_NOOP("OrvTexts", "油画"),
    QT_TRANSLATE_NOOP("OrvTexts", "丙烯"),
    QT_TRANSLATE_NOOP("OrvTexts", "粉笔与炭笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "硬边圆笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "软边圆笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "勾线笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "水彩笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "油画笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "涂抹"),
    QT_TRANSLATE_NOOP("OrvTexts", "HB铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "2B铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "6B铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "自动铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "彩色铅笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "素描侧锋"),
    QT_TRANSLATE_NOOP("OrvTexts", "纸纹笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "画布笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "海绵"),
    QT_TRANSLATE_NOOP("OrvTexts", "石纹"),
    QT_TRANSLATE_NOOP("OrvTexts", "方块纹理"),
    QT_TRANSLATE_NOOP("OrvTexts", "星星"),
    QT_TRANSLATE_NOOP("OrvTexts", "树叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "草丛"),
    QT_TRANSLATE_NOOP("OrvTexts", "飞溅"),
    QT_TRANSLATE_NOOP("OrvTexts", "云朵"),
    QT_TRANSLATE_NOOP("OrvTexts", "手指涂抹"),
    QT_TRANSLATE_NOOP("OrvTexts", "柔和涂抹"),
    QT_TRANSLATE_NOOP("OrvTexts", "模糊"),
    QT_TRANSLATE_NOOP("OrvTexts", "纹理涂抹"),
    QT_TRANSLATE_NOOP("OrvTexts", "硬橡皮"),
    QT_TRANSLATE_NOOP("OrvTexts", "软橡皮"),
    QT_TRANSLATE_NOOP("OrvTexts", "颗粒橡皮"),
    QT_TRANSLATE_NOOP("OrvTexts", "细橡皮"),
    QT_TRANSLATE_NOOP("OrvTexts", "像素橡皮"),
    QT_TRANSLATE_NOOP("OrvTexts", "像素笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "方头笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "描边笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "空心笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "彩虹笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "实心柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "柔边柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "纸纹柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "粉笔柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "毛笔柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "马克柳叶"),
    QT_TRANSLATE_NOOP("OrvTexts", "G笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "针管笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "圆头勾线"),
    QT_TRANSLATE_NOOP("OrvTexts", "毛笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "书法笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "干墨笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "荧光笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "细马克笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "宽头马克笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "柔和喷枪"),
    QT_TRANSLATE_NOOP("OrvTexts", "硬喷枪"),
    QT_TRANSLATE_NOOP("OrvTexts", "颗粒喷枪"),
    QT_TRANSLATE_NOOP("OrvTexts", "喷溅"),
    QT_TRANSLATE_NOOP("OrvTexts", "湿水彩"),
    QT_TRANSLATE_NOOP("OrvTexts", "干水彩"),
    QT_TRANSLATE_NOOP("OrvTexts", "水彩边缘"),
    QT_TRANSLATE_NOOP("OrvTexts", "晕染"),
    QT_TRANSLATE_NOOP("OrvTexts", "水粉平涂"),
    QT_TRANSLATE_NOOP("OrvTexts", "水粉干刷"),
    QT_TRANSLATE_NOOP("OrvTexts", "不透明水粉"),
    QT_TRANSLATE_NOOP("OrvTexts", "油画圆笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "油画平笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "调色刀"),
    QT_TRANSLATE_NOOP("OrvTexts", "厚涂油画"),
    QT_TRANSLATE_NOOP("OrvTexts", "丙烯平笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "丙烯干刷"),
    QT_TRANSLATE_NOOP("OrvTexts", "丙烯厚涂"),
    QT_TRANSLATE_NOOP("OrvTexts", "粉笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "色粉"),
    QT_TRANSLATE_NOOP("OrvTexts", "炭笔"),
    QT_TRANSLATE_NOOP("OrvTexts", "炭条"),
    QT_TRANSLATE_NOOP("OrvTexts", "选区描边")
]

function text(shown) {
    if (typeof shown !== "string" || shown.length === 0)
        return shown
    return reading(shown, 0).text
}

// The best reading of a text: its translation and how many of its
// characters no translation covered. Every pattern that matches is tried,
// its parts read in turn, and the reading that covers the most wins:
// "正在导出PNG(5%)" is the progress pattern around "正在导出PNG", not
// "正在导出%1" around "PNG(5%)".
function reading(shown, depth) {
    const whole = qsTranslate(context, shown)
    if (whole !== shown)
        return { text: whole, raw: 0 }
    let best = { text: shown, raw: shown.length }
    if (depth > 3)
        return best
    for (let i = 0; i < patterns.length && best.raw > 0; ++i) {
        const p = patterns[i]
        const m = p.match.exec(shown)
        if (m === null)
            continue
        const pattern = qsTranslate(context, p.source)
        if (pattern === p.source)
            continue
        const parts = {}
        let raw = 0
        for (let k = 0; k < p.markers.length; ++k) {
            const part = m[k + 1].length > 0 ? reading(m[k + 1], depth + 1) : { text: "", raw: 0 }
            parts[p.markers[k]] = part.text
            raw += part.raw
        }
        if (raw < best.raw)
            best = { text: pattern.replace(/%(\d)/g, function (all, n) { return n in parts ? parts[n] : all }), raw: raw }
    }
    return best
}
