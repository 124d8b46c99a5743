// Carries the engine's precompiled headers.
