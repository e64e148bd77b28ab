/* A struct that points to its own type, allowing p->ops->open(...). */
struct ops {
    int (*open)();
    int (*close)();
    struct ops *ops;
};
