#!/usr/bin/python3
"""PSD fixtures from independent writers, and psd-tools' own reading of a PSD.

    psd_peer_fixtures.py gimp OUT.psd       GIMP batch: nested groups, masks, modes
                                            (GIMP2_DIRECTORY, when set, is the
                                            GIMP folder it runs with)
    psd_peer_fixtures.py records OUT.psd    psd-tools records: clipping, masks of
                                            every length, a layer past the edge
    psd_peer_fixtures.py flat OUT.psd       psd-tools: a composite, no layer records
    psd_peer_fixtures.py cmyk OUT.psd       psd-tools records in CMYK
    psd_peer_fixtures.py special OUT.psd    psd-tools records: a text layer, an
                                            adjustment layer and a smart object
    psd_peer_fixtures.py describe IN.psd OUTDIR
        OUTDIR/tree.txt: one line per layer or group in pre-order (a group
        before its children, children bottom to top), tab-separated:
        index, kind (layer/group), name, parent index (-1 at the top), visible,
        opacity 0-255, blend key, clipping, has mask.
        OUTDIR/<index>.rgba: a layer's straight RGBA over the whole canvas.
        OUTDIR/composite.rgba: the file's composite image, RGBA.
        OUTDIR/kinds.txt: psd-tools' kind of each line of tree.txt, one a line.
        OUTDIR/<index>.mask: its mask over the whole canvas, one byte a pixel,
        the mask's default colour outside its rectangle, inverted when flagged.
"""
import os
import subprocess
import sys
import tempfile

W, H = 24, 20


def gimp(out):
    # GIMP's layer positions count from the top; children are inserted into
    # their group bottom first at position 0, so each lands on top.
    script = r'''
(let* ((image (car (gimp-image-new %(w)d %(h)d RGB)))
       (paint (lambda (layer r g b a x y w h)
                (gimp-image-select-rectangle image CHANNEL-OP-REPLACE x y w h)
                (gimp-context-set-foreground (list r g b))
                (gimp-context-set-opacity a)
                (gimp-edit-fill layer FILL-FOREGROUND)
                (gimp-selection-none image)))
       (bottom (car (gimp-layer-new image %(w)d %(h)d RGBA-IMAGE "底层" 100 LAYER-MODE-NORMAL)))
       (outer (car (gimp-layer-group-new image)))
       (red (car (gimp-layer-new image %(w)d %(h)d RGBA-IMAGE "红 方块" 60 LAYER-MODE-MULTIPLY)))
       (inner (car (gimp-layer-group-new image)))
       (blue (car (gimp-layer-new image %(w)d %(h)d RGBA-IMAGE "blue" 100 LAYER-MODE-SCREEN)))
       (hidden (car (gimp-layer-new image 6 5 RGBA-IMAGE "hidden" 100 LAYER-MODE-NORMAL)))
       (top (car (gimp-layer-new image %(w)d %(h)d RGBA-IMAGE "上层" 40 LAYER-MODE-OVERLAY))))
  (gimp-context-set-antialias FALSE)
  (gimp-context-set-feather FALSE)
  (gimp-image-insert-layer image bottom 0 0)
  (paint bottom 200 180 160 100 0 0 %(w)d %(h)d)
  (gimp-image-insert-layer image outer 0 0)
  (gimp-item-set-name outer "外组")
  (gimp-layer-set-opacity outer 80)
  (gimp-image-insert-layer image red outer 0)
  (paint red 230 20 10 100 2 3 8 6)
  (paint red 0 90 250 50 12 3 4 4)
  (gimp-image-insert-layer image inner outer 0)
  (gimp-item-set-name inner "内组")
  (gimp-layer-set-mode inner LAYER-MODE-MULTIPLY)
  (gimp-image-insert-layer image blue inner 0)
  (paint blue 20 40 220 100 0 0 %(w)d %(h)d)
  (let ((mask (car (gimp-layer-create-mask blue ADD-MASK-BLACK))))
    (gimp-layer-add-mask blue mask)
    (paint mask 255 255 255 100 4 2 10 9)
    (paint mask 255 255 255 40 14 2 6 9))
  (gimp-image-insert-layer image hidden outer 0)
  (gimp-layer-set-offsets hidden 15 12)
  (paint hidden 10 250 90 100 15 12 6 5)
  (gimp-item-set-visible hidden FALSE)
  (gimp-image-insert-layer image top 0 0)
  (paint top 250 250 20 50 1 1 22 7)
  (file-psd-save RUN-NONINTERACTIVE image top "%(out)s" "%(out)s" 1 0))
''' % {'w': W, 'h': H, 'out': out}
    with tempfile.TemporaryDirectory() as home:
        path = os.path.join(home, 'fixture.scm')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(script)
        env = dict(os.environ, HOME=home)
        subprocess.run(['gimp-console-2.10', '-i', '-d', '-f', '-b', '(load "%s")' % path, '-b', '(gimp-quit 0)'],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    if not os.path.exists(out):
        sys.exit('GIMP wrote no file')


def _plane(w, h, f):
    return bytes(f(x, y) & 0xFF for y in range(h) for x in range(w))


def _records_psd(cmyk):
    from psd_tools.constants import BlendMode, ChannelID, Clipping, ColorMode, Compression, SectionDivider, Tag
    from psd_tools.psd import PSD, ColorModeData, FileHeader, ImageData, ImageResources, LayerAndMaskInformation
    from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                              LayerFlags, LayerInfo, LayerRecord, LayerRecords, MaskData,
                                              MaskFlags, MaskParameters)
    from psd_tools.psd.tagged_blocks import SectionDividerSetting, TaggedBlocks

    colours = 4 if cmyk else 3
    records, data = [], []

    def add(name, rect=(0, 0, 0, 0), planes=(), blend=BlendMode.NORMAL, opacity=255, clipping=0, hidden=False,
            divider=None, mask=None, compression=Compression.RLE):
        top, left, bottom, right = rect
        infos, channels = [], []
        for cid, w, h, raw in planes:
            c = ChannelData(compression=compression)
            c.set_data(raw, w, h, 8)
            channels.append(c)
            infos.append(ChannelInfo(id=ChannelID(cid), length=len(c.data) + 2))
        blocks = TaggedBlocks()
        blocks.set_data(Tag.UNICODE_LAYER_NAME, name)
        if divider is not None:
            blocks.set_data(Tag.SECTION_DIVIDER_SETTING, SectionDivider(divider))
        records.append(LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos,
                                   blend_mode=blend, opacity=opacity, clipping=Clipping(clipping),
                                   flags=LayerFlags(visible=not hidden), mask_data=mask, name=name,
                                   tagged_blocks=blocks))
        data.append(ChannelDataList(channels))

    def layer_planes(rect, f, alpha=None):
        top, left, bottom, right = rect
        w, h = right - left, bottom - top
        out = [(c, w, h, _plane(w, h, lambda x, y, c=c: f(x, y, c))) for c in range(colours)]
        if alpha is not None:
            out.append((-1, w, h, _plane(w, h, alpha)))
        return out

    # Bottom to top. A full-canvas base without transparency, three channels.
    add('底', (0, 0, H, W), layer_planes((0, 0, H, W), lambda x, y, c: (x * 10, y * 12, 77, 30)[c]))
    add('</Layer group>', divider=SectionDivider.BOUNDING_SECTION_DIVIDER)
    # A clipping run: base, middle (hidden, masked, length-20 mask with
    # default colour 0), top (past the left edge, inverted mask with
    # parameters).
    base = (2, 2, 10, 12)
    add('夹底', base, layer_planes(base, lambda x, y, c: (200, x * 20, y * 30, 10)[c], lambda x, y: 60 + x * 15),
        blend=BlendMode.SCREEN, opacity=200, compression=Compression.RAW)
    mid = (4, 4, 14, 14)
    m20 = (5, 5, 12, 10)
    add('夹中', mid, layer_planes(mid, lambda x, y, c: (x * 25, 250, y * 25, 0)[c], lambda x, y: 255)
        + [(-2, 5, 7, _plane(5, 7, lambda x, y: x * 60 + y))], blend=BlendMode.MULTIPLY, clipping=1, hidden=True,
        mask=MaskData(top=m20[0], left=m20[1], bottom=m20[2], right=m20[3], background_color=0,
                      flags=MaskFlags()))
    past = (6, -3, 12, 8)
    m28 = (7, 0, 11, 6)
    add('夹顶', past, layer_planes(past, lambda x, y, c: (x * 20, y * 40, 128, 5)[c], lambda x, y: 255 - y * 30)
        + [(-2, 6, 4, _plane(6, 4, lambda x, y: 40 * x + 10 * y))], clipping=1, opacity=153,
        mask=MaskData(top=m28[0], left=m28[1], bottom=m28[2], right=m28[3], background_color=255,
                      flags=MaskFlags(invert_mask=True, parameters_applied=True),
                      parameters=MaskParameters(user_mask_density=200, user_mask_feather=2.5)))
    # A nested group, closed, holding one layer with a length-36 mask: a
    # user mask and a real user mask with their own rectangles.
    add('</Layer group>', divider=SectionDivider.BOUNDING_SECTION_DIVIDER)
    inner = (0, 10, 8, 24)
    m2 = (1, 12, 7, 20)
    m3 = (0, 10, 8, 24)
    add('内层', inner, layer_planes(inner, lambda x, y, c: (y * 30, 60, x * 18, 0)[c], lambda x, y: 255)
        + [(-2, 8, 6, _plane(8, 6, lambda x, y: 255 - x * 30)), (-3, 14, 8, _plane(14, 8, lambda x, y: 255))],
        blend=BlendMode.OVERLAY,
        mask=MaskData(top=m2[0], left=m2[1], bottom=m2[2], right=m2[3], background_color=0, flags=MaskFlags(),
                      real_flags=MaskFlags(), real_background_color=0, real_top=m3[0], real_left=m3[1],
                      real_bottom=m3[2], real_right=m3[3]))
    add('内组', blend=BlendMode.DIFFERENCE, opacity=230, divider=SectionDivider.CLOSED_FOLDER)
    add('组甲', blend=BlendMode.PASS_THROUGH, opacity=128, divider=SectionDivider.OPEN_FOLDER)
    # A hidden layer on top, outside any group.
    top = (12, 3, 18, 9)
    add('top', top, layer_planes(top, lambda x, y, c: (9, 99, 199, 0)[c], lambda x, y: 255), hidden=True,
        blend=BlendMode.HARD_LIGHT)

    header = FileHeader(channels=colours, height=H, width=W, depth=8,
                        color_mode=ColorMode.CMYK if cmyk else ColorMode.RGB)
    layer_info = LayerInfo(layer_count=len(records), layer_records=LayerRecords(records),
                           channel_image_data=ChannelImageData(data))
    image = ImageData(compression=Compression.RAW)
    image.set_data([bytes([255 if c < 3 or not cmyk else 0]) * (W * H) for c in range(colours)], header)
    return PSD(header=header, color_mode_data=ColorModeData(), image_resources=ImageResources(),
               layer_and_mask_information=LayerAndMaskInformation(layer_info=layer_info), image_data=image)


def records(out, cmyk=False):
    psd = _records_psd(cmyk)
    with open(out, 'wb') as f:
        psd.write(f, encoding='gbk')


def special(out):
    # Layers whose content lives in tagged blocks: the reader keeps what the
    # channels hold and nothing else.
    from psd_tools.constants import BlendMode, ChannelID, ColorMode, Compression, Tag
    from psd_tools.psd import PSD, ColorModeData, FileHeader, ImageData, ImageResources, LayerAndMaskInformation
    from psd_tools.psd.adjustments import LevelRecord, Levels
    from psd_tools.psd.descriptor import DescriptorBlock, DescriptorBlock2, Double, String
    from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                              LayerFlags, LayerInfo, LayerRecord, LayerRecords)
    from psd_tools.psd.tagged_blocks import (PlacedLayerData, PlacedLayerType, SmartObjectLayerData,
                                             TaggedBlock, TaggedBlocks, TypeToolObjectSetting)

    records, data = [], []

    def add(name, rect, f, blocks_data, opacity=255):
        top, left, bottom, right = rect
        w, h = right - left, bottom - top
        infos, channels = [], []
        for cid in (-1, 0, 1, 2):
            c = ChannelData(compression=Compression.RLE)
            c.set_data(_plane(w, h, lambda x, y: f(x, y, cid)), w, h, 8)
            channels.append(c)
            infos.append(ChannelInfo(id=ChannelID(cid), length=len(c.data) + 2))
        blocks = TaggedBlocks()
        blocks.set_data(Tag.UNICODE_LAYER_NAME, name)
        for key, value in blocks_data:
            blocks[key] = TaggedBlock(key=key, data=value)
        records.append(LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos,
                                   blend_mode=BlendMode.NORMAL, opacity=opacity, flags=LayerFlags(visible=True),
                                   name=name, tagged_blocks=blocks))
        data.append(ChannelDataList(channels))

    add('底', (0, 0, H, W), lambda x, y, c: 255 if c < 0 else (x * 10, y * 12, 90)[c], [])
    # A text layer as Photoshop stores it: the rendered glyphs in its
    # channels, the text and its styles in a "TySh" block.
    text = TypeToolObjectSetting(
        version=1, transform=(1.0, 0.0, 0.0, 1.0, 3.0, 11.0), text_version=50,
        text_data=DescriptorBlock(items={b'Txt ': String('文字 Hi'), b'TxtC': Double(12.0)}, classID=b'TxLr'),
        warp_version=1, warp=DescriptorBlock(items={b'warpValue': Double(0.0)}, classID=b'warp'),
        left=0, top=0, right=0, bottom=0)
    add('文字 Hi', (4, 3, 11, 17), lambda x, y, c: ((x * 37 + y * 11) % 256) if c < 0 else (20, 30, 200)[c],
        [(Tag.TYPE_TOOL_OBJECT_SETTING, text)], opacity=204)
    # An adjustment layer: no pixels of its own, its settings in a block.
    add('色阶 1', (0, 0, 0, 0), lambda x, y, c: 0,
        [(Tag.LEVELS, Levels(items=[LevelRecord(0, 255, 0, 255, 100)] * 29, version=2))])
    # A smart object: its rendered pixels in the channels, the placement
    # and the embedded file's reference in blocks.
    placed = PlacedLayerData(kind=b'plcL', version=3, uuid='5c2d9a1e-8b77-4c1a-a1f0-3e2b7d4c9f10', page=1,
                             total_pages=1, anti_alias=16, layer_type=PlacedLayerType.RASTER,
                             transform=(12.0, 9.0, 22.0, 9.0, 22.0, 19.0, 12.0, 19.0),
                             warp=DescriptorBlock2(items={b'warpValue': Double(0.0)}, classID=b'warp'))
    smart = SmartObjectLayerData(kind=b'soLD', version=5, data=DescriptorBlock(
        items={b'Idnt': String('5c2d9a1e-8b77-4c1a-a1f0-3e2b7d4c9f10'), b'placed': String('5c2d9a1e')},
        classID=b'null'))
    add('智能对象', (9, 12, 19, 22), lambda x, y, c: 255 if c < 0 else (x * 25, 250 - y * 20, 60)[c],
        [(Tag.PLACED_LAYER1, placed), (Tag.SMART_OBJECT_LAYER_DATA1, smart)])

    header = FileHeader(channels=3, height=H, width=W, depth=8, color_mode=ColorMode.RGB)
    layer_info = LayerInfo(layer_count=-len(records), layer_records=LayerRecords(records),
                           channel_image_data=ChannelImageData(data))
    image = ImageData(compression=Compression.RAW)
    image.set_data([bytes([128]) * (W * H) for c in range(3)], header)
    psd = PSD(header=header, color_mode_data=ColorModeData(), image_resources=ImageResources(),
              layer_and_mask_information=LayerAndMaskInformation(layer_info=layer_info), image_data=image)
    with open(out, 'wb') as f:
        psd.write(f, encoding='gbk')


def flat(out):
    from PIL import Image
    from psd_tools import PSDImage
    img = Image.new('RGB', (W, H))
    img.putdata([((x * 9) & 0xFF, (y * 13) & 0xFF, (x * y) & 0xFF) for y in range(H) for x in range(W)])
    PSDImage.frompil(img).save(out)


def describe(path, outdir):
    from PIL import Image
    from psd_tools import PSDImage
    psd = PSDImage.open(path)
    os.makedirs(outdir, exist_ok=True)
    lines, kinds, index = [], [], {}
    for layer in psd.descendants():
        # A clipped layer is listed again under its base; once is enough.
        if id(layer) in index:
            continue
        i = len(lines)
        index[id(layer)] = i
        parent = index.get(id(layer.parent), -1)
        record = layer._record
        mask = layer.mask if layer.has_mask() else None
        kinds.append(layer.kind)
        lines.append('\t'.join(str(v) for v in (
            i, 'group' if layer.is_group() else 'layer', layer.name, parent, int(layer.visible), layer.opacity,
            record.blend_mode.value.decode('latin-1'), int(record.clipping.value), int(mask is not None))))
        if not layer.is_group():
            canvas = Image.new('RGBA', (psd.width, psd.height), (0, 0, 0, 0))
            pixels = layer.topil()
            if pixels is not None:
                canvas.paste(pixels.convert('RGBA'), (layer.left, layer.top))
            with open(os.path.join(outdir, '%d.rgba' % i), 'wb') as f:
                f.write(canvas.tobytes())
        if mask is not None:
            canvas = Image.new('L', (psd.width, psd.height), mask.background_color)
            pixels = mask.topil(real=False)
            if pixels is not None:
                canvas.paste(pixels.convert('L'), (mask.left, mask.top))
            raw = canvas.tobytes()
            if mask.flags.invert_mask:
                raw = bytes(255 - v for v in raw)
            with open(os.path.join(outdir, '%d.mask' % i), 'wb') as f:
                f.write(raw)
    with open(os.path.join(outdir, 'composite.rgba'), 'wb') as f:
        f.write(psd.topil().convert('RGBA').tobytes())
    with open(os.path.join(outdir, 'tree.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    with open(os.path.join(outdir, 'kinds.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(kinds) + '\n')


if __name__ == '__main__':
    what = sys.argv[1]
    if what == 'gimp':
        gimp(sys.argv[2])
    elif what == 'records':
        records(sys.argv[2])
    elif what == 'cmyk':
        records(sys.argv[2], cmyk=True)
    elif what == 'special':
        special(sys.argv[2])
    elif what == 'flat':
        flat(sys.argv[2])
    elif what == 'describe':
        describe(sys.argv[2], sys.argv[3])
    else:
        sys.exit('unknown fixture ' + what)
