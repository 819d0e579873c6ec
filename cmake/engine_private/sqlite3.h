// Stands in for the engine's own header in every library above platform/db: the engine
// is reached only through platform/db/engine.h.
#error "Use platform/db/engine.h; only platform/db talks to the engine directly."
