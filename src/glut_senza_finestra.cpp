// GLUT's window calls, in the program that draws without a window.
//
// The viewer's units ask GLUT for a redisplay after every key, for the
// swap at the end of every frame and for the drag handler after it, for
// a timer after a coarser frame, and
// freeglut ends the process when they come with no window. The link of
// curvalia-immagine sends them here instead (-Wl,--wrap), so that the
// same units draw its frame unchanged.
extern "C" {

// The one frame is drawn once the keys are in.
void __wrap_glutPostRedisplay(void) {}

// The frame stays in the off-screen buffer, to be read from there.
void __wrap_glutSwapBuffers(void) {}

// No pointer moves over a picture.
void __wrap_glutMotionFunc(void (*)(int, int)) {}

// Nor is any frame drawn after the one: a frame that would come back
// whole after a coarser one has no window to come to.
void __wrap_glutTimerFunc(unsigned int, void (*)(int), int) {}
}
