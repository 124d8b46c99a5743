#!/usr/bin/python3
"""Reads a PSD file with psd-tools and prints what it sees as JSON: the
header, the resolution block, the embedded ICC profile (its bytes and the
description a colour management library reads from them), and the layer tree bottom to top with each layer's
name, kind, blend key, opacity, visibility, clipping, folder state, mask,
channel ids and straight RGBA pixels (base64, rows top down)."""
import base64
import io
import json
import sys

from PIL import ImageCms

from psd_tools import PSDImage
from psd_tools.constants import Resource, Tag


def folder_kind(layer):
    blocks = layer._record.tagged_blocks
    if blocks is None:
        return 0
    data = blocks.get_data(Tag.SECTION_DIVIDER_SETTING)
    if data is None:
        return 0
    return int(getattr(data, "kind", data))


def describe(layer, with_pixels):
    item = {
        "name": layer.name,
        "group": layer.is_group(),
        "blend": layer._record.blend_mode.value.decode("latin-1"),
        # The mode psd-tools gives the layer; a group's comes from its
        # section divider block, None when the block has no key.
        "blendMode": None if layer.blend_mode is None else layer.blend_mode.value.decode("latin-1"),
        "opacity": layer.opacity,
        "visible": layer.visible,
        "clipping": bool(layer._record.clipping),
        "lockAlpha": bool(layer._record.flags.transparency_protected),
        "folder": folder_kind(layer),
        "bbox": list(layer.bbox),
        "channels": [int(c.id) for c in layer._record.channel_info],
    }
    if layer.has_mask():
        mask = layer.mask
        item["mask"] = {
            "bbox": list(mask.bbox),
            "disabled": bool(mask.disabled),
            "background": int(mask.background_color),
        }
        image = mask.topil()
        if with_pixels and image is not None:
            item["mask"]["pixels"] = base64.b64encode(image.tobytes()).decode("ascii")
    if layer.is_group():
        item["children"] = [describe(child, with_pixels) for child in layer]
    elif with_pixels and layer.width > 0 and layer.height > 0:
        image = layer.topil()
        if image is not None:
            item["mode"] = image.mode
            item["pixels"] = base64.b64encode(image.tobytes()).decode("ascii")
        if image is not None and image.mode == "RGBA":
            composite = layer.composite()
            if composite is not None:
                item["composite"] = base64.b64encode(composite.convert("RGBA").tobytes()).decode("ascii")
    return item


def main():
    path = sys.argv[1]
    with_pixels = "--no-pixels" not in sys.argv
    psd = PSDImage.open(path)
    info = psd._record.layer_and_mask_information.layer_info
    out = {
        "width": psd.width,
        "height": psd.height,
        "channels": psd.channels,
        "mode": int(psd.color_mode),
        "depth": psd.depth,
        "records": len(info.layer_records) if info is not None and info.layer_records is not None else 0,
        "layers": [describe(layer, with_pixels) for layer in psd],
    }
    resolution = psd.image_resources.get_data(Resource.RESOLUTION_INFO)
    if resolution is not None:
        # Stored as 16.16 fixed point.
        out["resolution"] = resolution.horizontal / 65536.0
        out["resolutionBlock"] = {
            "horizontal": resolution.horizontal / 65536.0,
            "vertical": resolution.vertical / 65536.0,
            "units": [resolution.horizontal_unit, resolution.width_unit,
                      resolution.vertical_unit, resolution.height_unit],
        }
    icc = psd.image_resources.get_data(Resource.ICC_PROFILE)
    if icc is not None:
        out["icc"] = base64.b64encode(icc).decode("ascii")
        try:
            profile = ImageCms.ImageCmsProfile(io.BytesIO(icc))
            out["iccDescription"] = ImageCms.getProfileDescription(profile).strip()
            out["iccColorSpace"] = profile.profile.xcolor_space.strip()
        except (ImageCms.PyCMSError, OSError) as error:
            out["iccError"] = str(error)
    if with_pixels:
        composite = psd.topil()
        if composite is not None:
            out["compositeMode"] = composite.mode
            out["composite"] = base64.b64encode(composite.tobytes()).decode("ascii")
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
