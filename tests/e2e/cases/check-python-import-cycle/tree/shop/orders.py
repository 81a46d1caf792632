from .cart import Cart


class Order:
    pass
