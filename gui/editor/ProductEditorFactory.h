#pragma once

// Lets every product processor make its editor (the processor's library is below the editor's,
// so it cannot name the editor itself). The plug-in's creation function calls it, as does any
// program that opens product editors; calling it again changes nothing.
void installProductEditor();
