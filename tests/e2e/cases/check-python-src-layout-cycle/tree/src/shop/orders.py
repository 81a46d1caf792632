from shop.cart import Cart


def place(cart: Cart) -> None:
    pass
