// Compile-time modes of a brush variant as constants: the brush blend type
// (BLEND_TYPEn) and the texture blend type (TEX_BLEND_TYPEn, TEX_BLEND_TYPE_1
// for none, as -1).
#if defined(BLEND_TYPE0)
const int kBrushBlend = 0;
#elif defined(BLEND_TYPE1)
const int kBrushBlend = 1;
#elif defined(BLEND_TYPE2)
const int kBrushBlend = 2;
#elif defined(BLEND_TYPE3)
const int kBrushBlend = 3;
#elif defined(BLEND_TYPE4)
const int kBrushBlend = 4;
#elif defined(BLEND_TYPE5)
const int kBrushBlend = 5;
#elif defined(BLEND_TYPE6)
const int kBrushBlend = 6;
#elif defined(BLEND_TYPE7)
const int kBrushBlend = 7;
#elif defined(BLEND_TYPE8)
const int kBrushBlend = 8;
#elif defined(BLEND_TYPE9)
const int kBrushBlend = 9;
#elif defined(BLEND_TYPE10)
const int kBrushBlend = 10;
#elif defined(BLEND_TYPE11)
const int kBrushBlend = 11;
#elif defined(BLEND_TYPE12)
const int kBrushBlend = 12;
#elif defined(BLEND_TYPE13)
const int kBrushBlend = 13;
#elif defined(BLEND_TYPE14)
const int kBrushBlend = 14;
#elif defined(BLEND_TYPE15)
const int kBrushBlend = 15;
#elif defined(BLEND_TYPE16)
const int kBrushBlend = 16;
#elif defined(BLEND_TYPE17)
const int kBrushBlend = 17;
#elif defined(BLEND_TYPE18)
const int kBrushBlend = 18;
#elif defined(BLEND_TYPE19)
const int kBrushBlend = 19;
#elif defined(BLEND_TYPE20)
const int kBrushBlend = 20;
#elif defined(BLEND_TYPE21)
const int kBrushBlend = 21;
#elif defined(BLEND_TYPE22)
const int kBrushBlend = 22;
#elif defined(BLEND_TYPE23)
const int kBrushBlend = 23;
#elif defined(BLEND_TYPE24)
const int kBrushBlend = 24;
#elif defined(BLEND_TYPE25)
const int kBrushBlend = 25;
#elif defined(BLEND_TYPE26)
const int kBrushBlend = 26;
#elif defined(BLEND_TYPE27)
const int kBrushBlend = 27;
#else
const int kBrushBlend = 0;
#endif

#if defined(TEX_BLEND_TYPE0)
const int kTexBlend = 0;
#elif defined(TEX_BLEND_TYPE1)
const int kTexBlend = 1;
#elif defined(TEX_BLEND_TYPE2)
const int kTexBlend = 2;
#elif defined(TEX_BLEND_TYPE3)
const int kTexBlend = 3;
#elif defined(TEX_BLEND_TYPE4)
const int kTexBlend = 4;
#elif defined(TEX_BLEND_TYPE5)
const int kTexBlend = 5;
#elif defined(TEX_BLEND_TYPE6)
const int kTexBlend = 6;
#elif defined(TEX_BLEND_TYPE7)
const int kTexBlend = 7;
#elif defined(TEX_BLEND_TYPE8)
const int kTexBlend = 8;
#elif defined(TEX_BLEND_TYPE9)
const int kTexBlend = 9;
#elif defined(TEX_BLEND_TYPE10)
const int kTexBlend = 10;
#elif defined(TEX_BLEND_TYPE11)
const int kTexBlend = 11;
#elif defined(TEX_BLEND_TYPE12)
const int kTexBlend = 12;
#elif defined(TEX_BLEND_TYPE13)
const int kTexBlend = 13;
#elif defined(TEX_BLEND_TYPE14)
const int kTexBlend = 14;
#else
const int kTexBlend = -1;
#endif
