#include "OrvGLView.h"

void OrvGLView::initByImage() {}
void OrvGLView::initByGif() {}
